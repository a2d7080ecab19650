// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sdl_audio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

uint16_t SpeakerDivisor(unsigned frequencyHz) {
  if (frequencyHz == 0) return 0;
  // Below about 18 Hz the divisor no longer fits the timer's 16 bits: the lowest tone it has.
  const unsigned divisor = 1193180u / frequencyHz;
  return static_cast<uint16_t>(divisor > 0xFFFF ? 0xFFFF : (divisor == 0 ? 1 : divisor));
}

namespace SdlAudio {
namespace {

// The sound device and the tone it plays; the callback runs on SDL's audio thread.
struct SpeakerOutput {
  bool tried = false;
  SDL_AudioDeviceID device = 0;
  int sampleRate = 44100;
  std::atomic<unsigned> divisor{0};  // 0 = silent
  double phase = 0;
};

// One speaker per process, as a machine has one.
SpeakerOutput Speaker;

void AudioCallback(void*, Uint8* stream, int len) {
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = len / 2;
  const unsigned divisor = Speaker.divisor.load();
  if (divisor == 0) {
    std::fill(samples, samples + count, int16_t{0});
    Speaker.phase = 0;
    return;
  }
  const double step = 1193180.0 / divisor / Speaker.sampleRate;
  for (int i = 0; i < count; ++i) {
    samples[i] = Speaker.phase < 0.5 ? 3000 : -3000;
    Speaker.phase += step;
    if (Speaker.phase >= 1.0) Speaker.phase -= static_cast<int>(Speaker.phase);
  }
}

// Sound libraries complain on standard error when the machine has no sound card; a missing
// speaker is no error of the program's, so their complaints are not shown.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int devNull = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && devNull >= 0) dup2(devNull, 2);
    if (devNull >= 0) close(devNull);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

void EnsureAudio() {
  if (Speaker.tried) return;
  Speaker.tried = true;
  QuietStandardError quiet;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the platform's own handlers stay
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = AudioCallback;
  Speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (Speaker.device == 0) return;
  Speaker.sampleRate = have.freq > 0 ? have.freq : 44100;
  SDL_PauseAudioDevice(Speaker.device, 0);
}

}  // namespace

void Tone(unsigned frequencyHz) {
  EnsureAudio();
  Speaker.divisor.store(SpeakerDivisor(frequencyHz));
}

void NoTone() { Speaker.divisor.store(0); }

void Close() {
  if (Speaker.device) SDL_CloseAudioDevice(Speaker.device);
  Speaker.device = 0;
}

}  // namespace SdlAudio
