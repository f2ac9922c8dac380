// The program's code: compiled while its script loads and the issue downloads, then
// instantiated when the script asks. `failed(text)` says why it could not load.
const kCode = 'zintal.wasm';

export function loadProgram(failed) {
  const bytes = () => fetch(kCode, {credentials: 'same-origin'}).then(response => {
    if (!response.ok) throw new Error(`${kCode}: HTTP ${response.status}`);
    return response.arrayBuffer();
  });
  // Streaming needs the server to call the file application/wasm; else it is read whole.
  const streamed = WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(fetch(kCode, {credentials: 'same-origin'}))
      : Promise.reject(new Error('no streaming compilation'));
  const compiled = streamed.catch(() => bytes().then(code => WebAssembly.compile(code)));
  // The program's instantiation, from the module compiled above.
  return function instantiateWasm(imports, receiveInstance) {
    compiled.then(module => WebAssembly.instantiate(module, imports)
                                .then(instance => receiveInstance(instance, module)))
        .catch(e => failed(`The reader failed: its code did not load (${e.message})`));
    return {};
  };
}

// The program's script (zintal.js, loaded by the page beside this one) starts by itself when it
// runs after window.Module is set up; when it ran before, it left its start here.
export function startProgram() {
  window.startProgram?.();
  delete window.startProgram;
}
