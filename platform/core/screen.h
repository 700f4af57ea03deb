// The display device's pixels, shared by GDI (which draws into them) and the
// backends (which show them). The screen is a 24-bit true-colour device;
// pixels are kept as 0x00RRGGBB words, rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rect.h"

namespace plat {

class Screen {
 public:
  void Resize(int width, int height);
  int Width() const { return width_; }
  // The primary display's part of the screen (the whole screen unless the
  // backend shows it on several displays); Resize resets it.
  PixelRect Primary() const { return primary_; }
  void SetPrimary(PixelRect r) { primary_ = r; }
  int Height() const { return height_; }
  uint32_t* Row(int y) {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  const uint32_t* Row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  std::vector<uint32_t>& Pixels() { return pixels_; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  // Records that a rectangle changed (clipped to the screen). Nearby or
  // overlapping rectangles are merged; the list stays short.
  void MarkDirty(PixelRect r);
  // Whether whoever shows the screen compares what is dirty with what it
  // shows: then copies onto the screen that can tell what they changed as
  // they write record it with MarkChanged (Resize keeps this).
  bool NotesChanges() const { return notes_changes_; }
  void SetNotesChanges(bool on) { notes_changes_ = on; }
  // Records a rectangle known to have changed in every part of it (by a
  // copy that compared as it wrote): shown without comparing it again.
  void MarkChanged(PixelRect r);
  // Hands out and forgets what changed since the last call, both kinds in
  // one list.
  std::vector<PixelRect> TakeDirty();
  // The same, the rectangles to compare with what is shown apart from
  // those known to have changed.
  void TakeDirty(std::vector<PixelRect>& dirty,
                 std::vector<PixelRect>& changed);

 private:
  int width_ = 0, height_ = 0;
  PixelRect primary_;
  std::vector<uint32_t> pixels_;
  std::vector<PixelRect> dirty_, changed_;
  bool notes_changes_ = false;
};

Screen& TheScreen();

}  // namespace plat
