# SPDX-License-Identifier: GPL-3.0-or-later
# The program's morph/ units; a new file is listed here.
set(QV_MORPH_SOURCES
  morph/compute.cpp
  morph/frame_engine.cpp
  morph/frame_render.cpp
  morph/frames_ahead.cpp
  morph/pair_weight.cpp
  morph/pixel_rules.cpp
  morph/pixel_sums.cpp
  morph/playback.cpp
  morph/program_input.cpp
  morph/synthesis.cpp
  morph/worker_pool.cpp
)
