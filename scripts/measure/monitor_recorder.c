/* Records a sound server's source (an output's monitor) into a raw file, 16-bit stereo
 * at 44.1 kHz, and writes beside it when each block's last frame was captured on the
 * system's monotonic clock, so that sounds heard there can be set against the program's
 * own clock. For scripts/measure/sound_server_figures.sh.
 *   monitor_recorder SOURCE RAW-FILE TIMES-FILE
 * TIMES-FILE gets "<frames so far> <seconds when read> <the server's latency, s>" a
 * line, one line a block of 10 ms. Ends on
 * SIGTERM or SIGINT. */
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

static volatile sig_atomic_t stop = 0;
static void on_signal(int sig) {
  (void)sig;
  stop = 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s SOURCE RAW-FILE TIMES-FILE\n", argv[0]);
    return 2;
  }
  signal(SIGTERM, on_signal);
  signal(SIGINT, on_signal);
  const pa_sample_spec format = {PA_SAMPLE_S16LE, 44100, 2};
  const uint32_t block = 441 * 4;
  pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1, block};
  int error = 0;
  pa_simple* s = pa_simple_new(NULL, "monitor-recorder", PA_STREAM_RECORD, argv[1], "monitor",
                               &format, NULL, &attr, &error);
  if (s == NULL) {
    fprintf(stderr, "monitor_recorder: %s\n", pa_strerror(error));
    return 1;
  }
  FILE* raw = fopen(argv[2], "wb");
  FILE* times = fopen(argv[3], "w");
  if (raw == NULL || times == NULL) return 1;
  static char buffer[441 * 4];
  uint64_t frames = 0;
  while (!stop) {
    if (pa_simple_read(s, buffer, sizeof buffer, &error) < 0) break;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const pa_usec_t latency = pa_simple_get_latency(s, &error);
    frames += sizeof buffer / 4;
    fwrite(buffer, 1, sizeof buffer, raw);
    fprintf(times, "%llu %.6f %.6f\n", (unsigned long long)frames,
            (double)now.tv_sec + (double)now.tv_nsec * 1e-9, (double)latency * 1e-6);
  }
  fclose(raw);
  fclose(times);
  pa_simple_free(s);
  return 0;
}
