// SPDX-License-Identifier: MIT
#include "platform/scene/SingletonGameObject.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A stand-alone object of the kind the game reaches from anywhere.
class Lone : public SingletonGameObject<Lone> {
public:
    static constexpr const char* kTypeName = "Lone";
    int value = 0;
};

int LoneObjects(Engine& engine) {
    int n = 0;
    engine.scenes.ForEachObject([&](GameObject& o) { n += o.GetComponent<Lone>() ? 1 : 0; });
    return n;
}

// Two engines side by side: each makes, remembers and replaces its own
// instance, and neither's instance, nor its end, is seen by the other.
TEST(SingletonGameObject, EachEngineHasItsOwnInstance) {
    Engine one(1, "no-scenes");
    Engine two(2, "no-scenes");
    Lone& first = Lone::Instance(one);
    first.value = 1;
    Lone& second = Lone::Instance(two);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(second.value, 0);
    EXPECT_EQ(&first.GetEngine(), &one);
    EXPECT_EQ(&second.GetEngine(), &two);
    EXPECT_EQ(&Lone::Instance(one), &first);
    EXPECT_EQ(&Lone::Instance(two), &second);
    EXPECT_EQ(LoneObjects(one), 1);
    EXPECT_EQ(LoneObjects(two), 1);

    one.scenes.Destroy(first.Object());
    testing::RunFrame(one);
    Lone& again = Lone::Instance(one);
    EXPECT_EQ(again.value, 0) << "a destroyed instance is replaced by a new one";
    EXPECT_EQ(LoneObjects(one), 1);
    EXPECT_EQ(&Lone::Instance(two), &second) << "the other engine's is untouched";
    EXPECT_EQ(LoneObjects(two), 1);
}

} // namespace
} // namespace platform
