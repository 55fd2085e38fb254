// Control ids of the paper combos that several dialogs share and the constraint engine follows.
#pragma once

// The four combos that offer entry papers.
constexpr int kEntryPaperCombo = 3014, kPbCoverEntryCombo = 3017, kFrontCoverEntryCombo = 3020,
              kBackCoverEntryCombo = 3023;
// The value list of the per-page dialog, which offers the entry papers for an entry.
constexpr int kPerPageValueCombo = 1610;

// The weight and punching combos of the paper setting dialogs.
constexpr int kWeightCombo = 1086, kPunchCombo = 1094;
