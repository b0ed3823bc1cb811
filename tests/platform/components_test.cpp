// Components: ownership, names, persistent assignment and the component message.
#include <gtest/gtest.h>

#include "nuv/Nuv_platform.h"
#include "nuv/Nuv_vector.h"

namespace nuv {
namespace {

// A component that counts its destructions.
class TCounted : public TComponent {
 public:
  // Holds a reference to the caller's counter, so the counter must outlive the component.
  TCounted(TComponent* AOwner, int& Destroyed) : TComponent(AOwner), FDestroyed(Destroyed) {}
  ~TCounted() override { ++FDestroyed; }
  std::string ClassName() const override { return "TCounted"; }

 private:
  int& FDestroyed;
};

TEST(Components, OwnerDeletesOwnedComponents) {
  int Destroyed = 0;
  {
    TComponent Owner;
    auto* A = new TCounted(&Owner, Destroyed);
    auto* B = new TCounted(&Owner, Destroyed);
    // The grandchild is owned by A; destroying Owner destroys A, which destroys this one, for a
    // total of three.
    new TCounted(A, Destroyed);  // a grandchild, deleted through A
    EXPECT_EQ(Owner.ComponentCount(), 2);
    EXPECT_EQ(Owner.Components(0), A);
    EXPECT_EQ(Owner.Components(1), B);
    // An index out of range returns nullptr rather than throwing.
    EXPECT_EQ(Owner.Components(2), nullptr);
    EXPECT_EQ(Owner.Components(-1), nullptr);
    EXPECT_EQ(A->Owner(), &Owner);
    EXPECT_EQ(A->ComponentCount(), 1);
  }
  EXPECT_EQ(Destroyed, 3);
}

TEST(Components, DeletingFirstRemovesFromOwner) {
  int Destroyed = 0;
  TComponent Owner;
  auto* A = new TCounted(&Owner, Destroyed);
  auto* B = new TCounted(&Owner, Destroyed);
  // Deleting a child directly takes it out of its owner's list, so ComponentCount drops to 1.
  delete A;
  EXPECT_EQ(Destroyed, 1);
  ASSERT_EQ(Owner.ComponentCount(), 1);
  EXPECT_EQ(Owner.Components(0), B);
  // Owner's destructor deletes only B (the sanitizer run catches a double delete).
}

TEST(Components, OwnedVectorIsDeletedWithOwner) {
  auto* Owner = new TComponent;
  auto* V = new TVector(Owner);
  V->SetName("V1");
  EXPECT_EQ(V->Owner(), Owner);
  EXPECT_EQ(V->Name(), "V1");
  // Deleting the owner also frees every component it owns.
  delete Owner;  // the leak checker of the sanitizer run sees V freed
  SUCCEED();
}

TEST(Components, AssignRefusesWithClassNames) {
  struct Case {
    const TPersistent* Source;
    TPersistent* Dest;
    const char* Message;
  };
  TComponent C;
  TVector V;
  TVector W;
  // Each case is refused with EConvertError: different classes, the same class, or a null source
  // (named "nil"). The message names the source class first, then the destination.
  const Case Cases[] = {
      {&C, &V, "Cannot assign a TComponent to a TVector"},
      {&V, &C, "Cannot assign a TVector to a TComponent"},
      {&W, &V, "Cannot assign a TVector to a TVector"},
      {nullptr, &V, "Cannot assign a nil to a TVector"},
  };
  for (const Case& K : Cases) {
    try {
      K.Dest->Assign(K.Source);
      ADD_FAILURE() << "no exception for " << K.Message;
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), K.Message);
      // what() returns the same text as Message().
      EXPECT_STREQ(E.what(), K.Message);
    }
  }
}

TEST(Components, ComponentMessage) {
  TComponent C;
  C.SetName("Histo");
  // The name is quoted, followed by a colon and the text.
  EXPECT_EQ(ComponentMessage(&C, "not enough memory on heap"), "Component \"Histo\": not enough memory on heap");
  TComponent Unnamed;
  EXPECT_EQ(ComponentMessage(&Unnamed, "x"), "Component \"\": x");
  // A null component returns the text unchanged.
  EXPECT_EQ(ComponentMessage(nullptr, "plain text"), "plain text");
}

TEST(Components, ExceptionHierarchy) {
  // Every library exception is caught as Exception and as std::exception.
  EXPECT_THROW(throw EInOutError("io"), Exception);
  EXPECT_THROW(throw EMathError("m"), std::exception);
  EXPECT_THROW(throw ENUVVectorError("v"), ENUVError);
  Exception E("first");
  // SetMessage replaces the text given to the constructor.
  E.SetMessage("second");
  EXPECT_EQ(E.Message(), "second");
}

}  // namespace
}  // namespace nuv
