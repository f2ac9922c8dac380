#pragma once
// The fixed sequence around the reader: the intro on the way in, the fade to text mode out.

// From whatever the screen showed to the faded-in main screen, with the text blocks loaded,
// the glyphs captured and the mouse set up.
void StartUp();
// Main screen out, memory given back, text mode.
void ShutDown();
