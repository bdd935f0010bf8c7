/*
 * Builds a square wave by adding one band-limited step per edge to a ring, which render then
 * empties sample by sample. Both change_pitch and render lay down the edges that are due. shape_
 * holds the steps in progress, and settle_ holds each jump until its step has run its width and
 * the jump joins settled_. Calls have to follow the order of positions, because a slot is cleared
 * as soon as it is output.
 */
#include "sound/render/square_renderer.h"

#include <algorithm>
#include <cmath>

#include "sound/timeline/tone_rules.h"

namespace zolt {

SquareRenderer::SquareRenderer(int rate_hz)
    : rate_hz_(rate_hz), blep_(BlepTable::for_rate(rate_hz)) {
  // A power of two lets & mask_ stand for the modulo, for negative positions too. The extra slots
  // make room for the sample after the step, where its jump settles.
  std::size_t size = 1;
  while (size < blep_->width() + 4) size *= 2;
  shape_.assign(size, 0.0f);
  settle_.assign(size, 0.0);
  mask_ = size - 1;
}

double SquareRenderer::half_period_samples(std::uint16_t divisor) const {
  if (2 * heard_pitch_hz(divisor) >= rate_hz_) return 0;
  return divisor / 2.0 * rate_hz_ / static_cast<double>(timer_clock_hz);
}

void SquareRenderer::add_edge(double at, int new_level) {
  const double jump = new_level - level_;
  level_ = new_level;
  // An edge at 10.25 gives first 11 and offset 0.75; one at exactly 10 gives 11 and 1, so the
  // offset is never 0.
  const auto first = static_cast<std::int64_t>(std::floor(at)) + 1;
  const double offset = static_cast<double>(first) - at;
  // Straight into the ring, in two pieces where the step runs past its end.
  const std::size_t start = static_cast<std::size_t>(first) & mask_;
  const std::size_t width = blep_->width();
  const std::size_t before_wrap = std::min(width, shape_.size() - start);
  blep_->step_part_at(offset, jump, &shape_[start], 0, before_wrap);
  if (before_wrap < width) blep_->step_part_at(offset, jump, &shape_[0], before_wrap, width);
  settle_[static_cast<std::size_t>(first + static_cast<std::int64_t>(blep_->width())) & mask_] +=
      jump;
}

void SquareRenderer::change_pitch(double at, double half_period) {
  if (half_period_ > 0) {
    // Edges of the old pitch before the change go in first.
    double next = edge_base_ + static_cast<double>(edge_index_) * half_period_;
    while (next < at) {
      add_edge(next, -level_);
      next = edge_base_ + static_cast<double>(++edge_index_) * half_period_;
    }
    if (half_period > 0) {
      // The share of the half-period still left carries over: 30 of 100 samples left become 15 of
      // a new 50.
      edge_base_ = at + (next - at) / half_period_ * half_period;
    } else {
      add_edge(at, 0);
    }
  } else if (half_period > 0) {
    add_edge(at, 1);
    edge_base_ = at + half_period;
  }
  edge_index_ = 0;
  half_period_ = half_period;
}

void SquareRenderer::render(float* out, std::size_t frames) {
  for (std::size_t n = 0; n < frames; ++n) {
    const auto i = static_cast<double>(position_);
    if (half_period_ > 0) {
      double next = edge_base_ + static_cast<double>(edge_index_) * half_period_;
      // An edge exactly at i starts its step at i + 1, so it can wait for the next sample.
      while (next < i) {
        add_edge(next, -level_);
        next = edge_base_ + static_cast<double>(++edge_index_) * half_period_;
      }
    }
    const std::size_t slot = static_cast<std::size_t>(position_) & mask_;
    settled_ += settle_[slot];
    out[n] = static_cast<float>((settled_ + shape_[slot]) * square_level);
    settle_[slot] = 0;
    shape_[slot] = 0;
    ++position_;
  }
}

void SquareRenderer::cut() {
  std::fill(shape_.begin(), shape_.end(), 0.0f);
  std::fill(settle_.begin(), settle_.end(), 0.0);
  settled_ = 0;
  level_ = 0;
  half_period_ = 0;
}

}  // namespace zolt
