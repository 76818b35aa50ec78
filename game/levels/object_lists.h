// Appending to the level's object lists. The lists have fixed capacities; a level with more
// records than a list holds is a run-time failure rather than a write past the list.
#pragma once

#include <string>

#include "game/game.h"
#include "game/numeric.h"
#include "game/platform/failure.h"

namespace zb {

// Adds 1 to count and returns the record at the new count.
template <typename Record, int Capacity>
Record& append_record(ObjectList<Record, Capacity>& list, float& count, const char* list_name) {
    if (to_whole(count) >= Capacity) {
        fail(std::string("more than ") + std::to_string(Capacity) + " " + list_name);
    }
    count += 1;
    return list[static_cast<int>(to_whole(count))];
}

}  // namespace zb
