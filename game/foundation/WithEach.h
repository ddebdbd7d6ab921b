#pragma once
// `with (target) { ... }` for the player's routines: the body runs as each
// instance of the target (an object with its descendants, or one id) with
// the caller as other, and answers whether to go on (a `break` is false).

#include <cstdint>

#include "runner/object/InstanceTargets.h"

namespace player_with {

template <typename Body>
void Each(CInstance* self, CInstance* other, int32_t target, Body&& body)
{
    WithIterator with{};
    if (WithIterator_Begin(&with, &self, &other, target) > 0) {
        do {
            if (!body(self, other))
                break;
        } while (WithIterator_Next(&with, &self));
    }
    WithIterator_End(&with, &self, &other);
}

}  // namespace player_with
