#pragma once

// Owners of the GDI objects a capture holds, one type per release call.
// Declare them in the order of acquisition: leaving the scope then releases
// in reverse, on every way out.

#include "base/owner.h"
#include "winapi/winapi.h"

namespace winapi {

inline void ReleaseScreenDc(ScreenDc dc) { ReleaseDC(dc); }
inline void DeleteMemoryDc(MemoryDc dc) { DeleteDC(dc); }
inline void DeleteBitmap(Bitmap bitmap) { DeleteObject(bitmap); }

using ScreenDcOwner = base::Owner<ScreenDc, &ReleaseScreenDc>;  // from GetDC
using MemoryDcOwner = base::Owner<MemoryDc, &DeleteMemoryDc>;   // from CreateCompatibleDC
using BitmapOwner = base::Owner<Bitmap, &DeleteBitmap>;         // from CreateDIBSection

// A bitmap selected into a memory DC: selects the displaced object back, so
// that the bitmap can be deleted after it.
class Selection {
 public:
  Selection(MemoryDc dc, GdiObject displaced) : dc_(dc), displaced_(displaced) {}
  ~Selection() { SelectObject(dc_, displaced_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  MemoryDc dc_;
  GdiObject displaced_;
};

}  // namespace winapi
