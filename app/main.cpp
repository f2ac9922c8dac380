/*
 * Runs start-up, the contents page, shutdown, then halts with code 0.
 */
#include "app/main.h"

#include "app/start_up.h"
#include "platform/run_time.h"
#include "reader/contents_page.h"

namespace app {

void main() {
  StartUp();
  ShowContents();
  ShutDown();
  platform::Halt(0);
}

}  // namespace app
