// Timing drawing work without the graphics driver's own time. With a driver that draws on the
// CPU, as here, the time this thread spends inside its calls is the GPU's work, which the
// drawing benchmarks leave out. Header-only, so that only the benchmarks that draw link drawing.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/gfx/draw.h"

namespace tarvik::bench {

// Wall time, the clock the drawing statistics measure the driver with. On a busy machine it also
// counts the time other programs take this thread's core, which only makes the figures worse.
inline double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Spent {
  double Seconds = 0;  // all of it
  double Driver = 0;   // inside the driver's calls
  double OutsideDriver() const { return Seconds - Driver; }
};

template <class Work>
Spent TimeWork(Work&& work) {
  const double driverBefore = gfx::Stats().DriverSeconds;
  const double start = NowSeconds();
  work();
  const double spent = NowSeconds() - start;
  return {spent, gfx::Stats().DriverSeconds - driverBefore};
}

// Seconds of `work` with the driver's time left out.
template <class Work>
double OutsideDriver(Work&& work) {
  return TimeWork(work).OutsideDriver();
}

// Each iteration runs `wait` untimed (waiting for the GPU, say, so that no timed work waits for
// what an earlier one queued), then times `work` with the driver's time left out.
template <class Wait, class Work>
void TimeEachOutsideDriver(benchmark::State& state, Wait wait, Work work) {
  for (auto _ : state) {
    wait();
    state.SetIterationTime(OutsideDriver(work));
  }
}

}  // namespace tarvik::bench
