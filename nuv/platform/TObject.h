// File: nuv/platform/TObject.h
// The component framework in miniature: TObject (class name, virtual destructor),
// TPersistent (Assign/AssignTo) and TComponent (owner, Name, owned components).
#pragma once

#include <string>
#include <vector>

#include "nuv/platform/export.h"

namespace nuv {

// The root of the class hierarchy: a class name and a virtual destructor; not copyable.
class NUV_API TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The name of the class, as written in its declaration ("TVector", "TMatrix", ...).
  virtual std::string ClassName() const { return "TObject"; }
};

// An object whose contents can be copied into another object through Assign.
class NUV_API TPersistent : public TObject {
 public:
  std::string ClassName() const override { return "TPersistent"; }

  // Copies Source into this object. The default asks Source->AssignTo(this); an
  // absent source or a pair of unrelated classes raises EConvertError
  // "Cannot assign a <source class> to a <destination class>" ("nil" for no source).
  virtual void Assign(const TPersistent* Source);

 protected:
  // Copies this object into Dest; the default refuses as described for Assign.
  virtual void AssignTo(TPersistent* Dest) const;
  // Raises the EConvertError of Assign for Source and this object.
  [[noreturn]] void AssignError(const TPersistent* Source) const;
  // The AssignTo of a class T that copies only from its own kind: a T destination
  // receives Dest->Assign(Self); any other is refused as the default does.
  template <class T>
  static void AssignToOwnKind(const T* Self, TPersistent* Dest) {
    if (auto* D = dynamic_cast<T*>(Dest))
      D->Assign(Self);
    else
      Dest->AssignError(Self);
  }
  // The source of the Assign of such a class: Source as a T; null when there is
  // nothing more to do, because Source is Self or of another kind (which then takes
  // the default path, Source->AssignTo(Self)).
  template <class T>
  static const T* OwnKindSource(T* Self, const TPersistent* Source) {
    const auto* Src = dynamic_cast<const T*>(Source);
    if (Src == nullptr) Self->TPersistent::Assign(Source);
    return Src == Self ? nullptr : Src;
  }
};

// A named object that may be owned by another component. An owner deletes the
// components it owns when it is destroyed; a component destroyed first removes
// itself from its owner. Components are not copyable (use Assign or Clone).
class NUV_API TComponent : public TPersistent {
 public:
  // A component owned by AOwner (none when null), with an empty Name.
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& NewName) { FName = NewName; }

  // The number of components this one owns.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at 0-based position Index; nullptr outside the range.
  TComponent* Components(int Index) const;

 private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
};

}  // namespace nuv
