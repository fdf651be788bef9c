// first-go-time PICTURE [FACTOR] [LOOK_MS] [GOS]: the window's "GO" handler on PICTURE, from
// the click until the result is drawn, in milliseconds: LOOK_MS after the load (the user
// looking at the picture; 1000 unless told), then GOS "GO"s in a row (5 unless told) with the
// factor (3 unless told). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says else.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/Unit1.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/pass_threads.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first-go-time PICTURE [FACTOR] [LOOK_MS] [GOS]\n");
    return 2;
  }
  const int factor = argc > 2 ? std::atoi(argv[2]) : 3;
  const int look_ms = argc > 3 ? std::atoi(argv[3]) : 1000;
  const int gos = argc > 4 ? std::atoi(argv[4]) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  SetFloatingPointMode();
  StartPassThreads();
  TApplication application(argc, argv);
  Application->Initialize();
  Application->CreateForm(Form1);
  Form1->LoadFile(argv[1]);
  if (!ImageLoaded) {
    std::fprintf(stderr, "first-go-time: %s not loaded\n", argv[1]);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(look_ms));
  (factor == 2 ? Form1->SpeedButton1 : Form1->SpeedButton2)->Click();
  for (int go = 0; go < gos; ++go) {
    const auto start = std::chrono::steady_clock::now();
    Form1->BitBtn3->Click();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    std::printf("%s%.1f", go == 0 ? "" : " ", elapsed.count());
  }
  std::printf(" ms; shown time %s us\n", Form1->timelabel->Caption().c_str());
  return 0;
}
