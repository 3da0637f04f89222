#include <span>

#include "src/app/app_main.h"

int main(int argc, char** argv) {
  lumivane::app_main(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
}
