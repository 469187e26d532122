#include "app/app.h"
#include "engine/platform.h"

int main(int argc, char** argv) {
  lf::platform::StartProcess(argc, argv);
  return lf::RunApp(argc, argv);
}
