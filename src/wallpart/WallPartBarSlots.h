// The bar groups of a wall part by slot number (1 to 12), the numbering the wall's drawings,
// tables and statistics share: each kind's groups in their declared order, edge members from
// slot 5 on.
#pragma once

namespace zel {

class RebarBatch;
class subwall_base;

// The group in the slot, or null when the slot is empty or the kind has no such slot.
// Defined with subwall_base.
RebarBatch* barGroupInSlot(const subwall_base& part, int slot);

}  // namespace zel
