/*
 * Forwards the change and sort-exchange notifications to their handlers with this component as
 * sender, skipping each when no handler is assigned.
 */
#include "nuv/base/TChangingComponent.h"

namespace nuv {

TChangingComponent::~TChangingComponent() = default;

void TChangingComponent::Changed() {
  if (FOnChange) FOnChange(this);
}

void TChangingComponent::SortExchange(uint8_t ExchgWhat, int Index1, int Index2, int RangeLow, int RangeHigh) {
  if (FOnSortExchange) FOnSortExchange(this, ExchgWhat, Index1, Index2, RangeLow, RangeHigh);
}

}  // namespace nuv
