#include <span>

#include "shell/base/terminate_handler.h"
#include "src/app/app_main.h"

int main(int argc, char** argv) {
  // Before anything can throw or start a thread.
  shell::install_terminate_handler();
  lumivane::app_main(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
}
