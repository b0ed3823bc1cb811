// File: nuv/base/TChangingComponent.h
// TChangingComponent: the component base of the library's vectors and matrices, with
// the change event (after a change of the contents) and the sort-exchange event (for
// every exchange a sort makes).
#pragma once

#include <cstdint>
#include <utility>

#include "nuv/base/Types.h"
#include "nuv/platform/TObject.h"

namespace nuv {

class NUV_API TChangingComponent : public TComponent {
 public:
  // A component owned by AOwner (none when null), without handlers.
  explicit TChangingComponent(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TChangingComponent() override;

  // ---- events ----
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  const TSortExchgEvent& OnSortExchange() const { return FOnSortExchange; }
  void SetOnSortExchange(TSortExchgEvent Handler) { FOnSortExchange = std::move(Handler); }
  // Calls OnChange(this) when a handler is assigned.
  void Changed();
  // Calls OnSortExchange(this, ExchgWhat, Index1, Index2, RangeLow, RangeHigh) when
  // assigned (0: two vector elements, 1: two columns, 2: two rows were exchanged).
  void SortExchange(uint8_t ExchgWhat, int Index1, int Index2, int RangeLow, int RangeHigh);

 protected:
  TNotifyEvent FOnChange;            // the OnChange handler
  TSortExchgEvent FOnSortExchange;   // the OnSortExchange handler
};

}  // namespace nuv
