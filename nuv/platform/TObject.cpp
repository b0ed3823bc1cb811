/*
 * Implements Assign as a double dispatch: Assign asks the source's AssignTo, whose default raises
 * the conversion error. Also keeps TComponent's ownership list, where inserting a child sets its
 * owner and destroying either the owner or the child unlinks it.
 */
#include "nuv/platform/TObject.h"

#include <algorithm>

#include "nuv/platform/Exceptions.h"

namespace nuv {

void TPersistent::Assign(const TPersistent* Source) {
  // AssignError never returns, so a null Source is never dereferenced.
  if (Source == nullptr) AssignError(nullptr);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string SourceName = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Owned components go first, the most recently inserted first; each one's own
  // destructor unlinks it from this list.
  while (!FComponents.empty()) delete FComponents.back();
  // Unlinking from the owner keeps the owner's destructor from deleting this component a second
  // time.
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) return nullptr;
  return FComponents[static_cast<size_t>(Index)];
}

void TComponent::InsertComponent(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
  // Only the first occurrence is removed; a component missing from the list still loses its owner
  // link.
  if (It != FComponents.end()) FComponents.erase(It);
  AComponent->FOwner = nullptr;
}

std::string ComponentMessage(const TComponent* Sender, const std::string& Text) {
  // Without a sender, the text comes back unchanged.
  if (Sender == nullptr) return Text;
  return "Component \"" + Sender->Name() + "\": " + Text;
}

}  // namespace nuv
