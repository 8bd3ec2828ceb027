#include "window/speaker.h"

#include <cstdint>
#include <vector>

#include "window/quiet_stderr.h"

namespace window {

namespace {
constexpr int kSampleRate = 48000;
constexpr Uint16 kBufferSamples = 512;  // about 11 ms: the tone starts with the box
// A sixth of full scale: heard, but no louder than a desktop's own sounds.
constexpr int16_t kAmplitude = 32767 / 6;
}  // namespace

Speaker::~Speaker() { Close(); }

void Speaker::Close() {
  if (state_ != State::Open) return;
  StandardErrorSilenced quiet;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  state_ = State::Silent;
}

bool Speaker::Open() {
  // Where no device opens, the sound library says so on standard error
  // (ALSA's "cannot find card"): the program goes on in silence.
  StandardErrorSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to what the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sampleRate_ = wanted.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::Sound(int hertz, int milliseconds) {
  if (state_ == State::Closed) state_ = Open() ? State::Open : State::Silent;
  if (state_ != State::Open || hertz <= 0 || milliseconds <= 0) return;
  // The speaker's cone is either out or in: each half period at one level,
  // the halves counted from the tone's start so that no period drifts.
  int64_t count = int64_t{sampleRate_} * milliseconds / 1000;
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    samples[static_cast<size_t>(i)] = (i * 2 * hertz / sampleRate_) % 2 == 0 ? kAmplitude : -kAmplitude;
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

}  // namespace window
