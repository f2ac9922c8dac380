# The source lists of the libraries the native build and the web build (frontends/web) both
# compile, relative to the top folder: the machine, the program and the page's text mirror.
set(ZINTAL_PLATFORM_SOURCES
  platform/bios_data_area.cpp
  platform/dos_files.cpp
  platform/frame_clock.cpp
  platform/keyboard_controller.cpp
  platform/machine.cpp
  platform/mouse_driver.cpp
  platform/run.cpp
  platform/run_time.cpp
  platform/run_time_records.cpp
  platform/scan_out.cpp
  platform/trace.cpp
  platform/vga_dac.cpp
  platform/video_bios.cpp)

# The machine's way to the host's own files; the web page hands the machine its files itself
# (frontends/web/page_disk.cpp).
set(ZINTAL_HOST_DISK_SOURCES platform/host_disk.cpp)

set(ZINTAL_PROGRAM_SOURCES
  app/main.cpp
  app/start_up.cpp
  container/container.cpp
  container/picture_decoder.cpp
  input/input_poll.cpp
  input/keyboard.cpp
  input/mouse.cpp
  reader/article_viewer.cpp
  reader/contents_page.cpp
  reader/text_block.cpp
  screen/furniture.cpp
  screen/glyphs.cpp
  screen/palette.cpp
  screen/vga.cpp)

# The screen read back as text, for the page; it reads the machine's screen view and character
# set and the reader's screen layout, nothing of the program's code.
set(ZINTAL_TEXT_MIRROR_SOURCES frontends/web/text_mirror.cpp)
