#pragma once
// A versus round interrupted in the background. When the application goes to the background while
// a versus round's clock runs, the round's score and match are written to the user-defaults store;
// continuing the round clears them; if the process dies meanwhile, the next login sends the stored
// round with "vs4/result/" (saveVsGameData), and a delivered round is cleared, so it counts once.

#include "play/PlayRecord.h"

#include <string>

class TransferDataModel;

class SleepData {
public:
    // Writes the round (the keys of the interrupted play, "hasSleepData" last but one and
    // "used_items" last) and flushes the store.
    static void write(const PlayOutcome& outcome);
    // Clears a stored round, when there is one, and flushes. Used when the player continues the
    // round and when a save of it was answered.
    static void clearOnContinue();
    // The same after delivery at login; the account-selection variant leaves "used_items" alone,
    // since it never sends it.
    static void clear(bool keepUsedItems = false);
    static bool hasSleepData();
};

// Who sends a stored round at login: the title screen sends every stored key, the account
// selection screen all but "used_items".
enum class SleepDataSender { Title, AccountSelection };

// Sends the stored round, if any, right after a successful login; the login goes on without
// waiting. Code 0 clears the round; another code or a failed request shows "MESSAGE_FAIL_CONECTION"
// on the running scene and keeps the round for the next login. False when there was nothing to send.
bool saveVsGameData(SleepDataSender sender = SleepDataSender::Title);
