// Start, stop and live counts of the gdi layer.
#include "core/runtime.h"
#include "gdi/gdi_state.h"
#include "gdi/testing.h"

namespace plat::gdi {

void CreateStockObjects();

namespace {
std::unique_ptr<GdiState> g_state;
}  // namespace

GdiState& State() { return *g_state; }
bool Running() { return g_state != nullptr; }

void Start(const RuntimeOptions&) {
  g_state = std::make_unique<GdiState>();
  testing::LimitPixels(0);
  CreateStockObjects();
}

void Stop() { g_state.reset(); }

void AddLiveCounts(LiveCounts& counts) {
  if (!g_state) return;
  counts.dcs += static_cast<long>(g_state->dcs.Count());
  counts.gdi += static_cast<long>(g_state->objects.Count()) -
                static_cast<long>(g_state->stock_count);
}

}  // namespace plat::gdi
