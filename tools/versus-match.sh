#!/usr/bin/env bash
# Two players of the development server's seed world play a versus match to its end, each in its
# own headless run of the game with its own data folder: every run plays one round by itself
# (tumblekit --autoplay) from the opponent selection, choosing the other player, and the turns
# go as the server says (A1, B1 B2, A2 A3, B3). At the end each side's view of the match is
# printed, and the outcome the server gives is checked against the rounds' scores.
#
#   tools/versus-match.sh SERVER_URL [PLAYER_A PLAYER_B]
#
# The players are development identities who are friends (default hugo and isla, who have no match
# in the seed world; after a finished match the pair starts a new one). Each play takes one milk,
# so a player needs three (the seed gives five; one comes back every five minutes).
# TUMBLEKIT names the game program (default build/dev/desktop/tumblekit, as ./dev run builds it,
# else build/asan/... or build/release/...); TUMBLEKIT_MATCH_DIR the folder for the two data
# folders and the runs' logs (default a new temporary folder).
# Exit status: 0 when the match ended and both sides and the scores agree, 1 otherwise.
set -uo pipefail

if [ $# -ne 1 ] && [ $# -ne 3 ]; then
    echo "usage: $0 SERVER_URL [PLAYER_A PLAYER_B]" >&2
    exit 1
fi
server=$1
players=("${2:-hugo}" "${3:-isla}")
root=$(cd "$(dirname "$0")/.." && pwd)
game=${TUMBLEKIT:-}
if [ -z "$game" ]; then
    for build in dev asan release; do
        if [ -x "$root/build/$build/desktop/tumblekit" ]; then
            game=$root/build/$build/desktop/tumblekit
            break
        fi
    done
fi
[ -x "$game" ] || { echo "versus-match: no game program (build it, or set TUMBLEKIT)" >&2; exit 1; }
folder=${TUMBLEKIT_MATCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tumblekit-match.XXXXXX")}
mkdir -p "$folder"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# The player's first name as the opponent list shows it ("isla" -> "Isla").
first_name() { echo "${1^}"; }

# One run of player $1 against player $2, from the screen $3 (default the opponent selection); its
# log goes to $folder/run-N-$1.log. Sets `line` to the match line the run printed and `score` to
# the round's score (empty when it played none).
runs=0
play() {
    local self=$1 other=$2 screen=${3:-versus-opponent-select}
    runs=$((runs + 1))
    log=$folder/run-$runs-$self.log
    "$game" --offscreen --server-url="$server" --data-dir "$folder/$self" --as "$self" \
        --screen "$screen" --autoplay --opponent "$(first_name "$other")" >"$log" 2>&1
    status=$?
    line=$(sed -n 's/^tumblekit: autoplay: \(nothing to play: \)\{0,1\}\(match .*\)$/\2/p' "$log" | tail -n 1)
    score=$(sed -n 's/^tumblekit: autoplay: played a round: score \([0-9]*\).*$/\1/p' "$log" | tail -n 1)
}

# The situation of a match line: "match 9 (A against B): their turn; ..." -> "their turn".
situation_of() { echo "$1" | sed -n 's/^match [^ ]* (.*): \([a-z ]*\);.*$/\1/p'; }
# Round N's two scores of a match line: "S O".
round_of() { echo "$1" | sed -n "s/^.*; round $2 \\([^ ]*\\) : \\([^;]*\\);.*\$/\\1 \\2/p"; }

turn=0
declare -a scores_a=() scores_b=()
last=""
for _ in 1 2 3 4 5 6 7 8; do
    self=${players[$turn]}
    other=${players[$((1 - turn))]}
    play "$self" "$other"
    case $status in
    0)
        echo "$self played: score $score; $line"
        if [ "$turn" -eq 0 ]; then scores_a+=("$score"); else scores_b+=("$score"); fi
        last=$line
        ;;
    2)
        # Not this player's turn: the other one plays (only the first run may meet this, when
        # the pair's match waits for the other side).
        echo "$self has nothing to play: $line"
        ;;
    *)
        echo "versus-match: the run of $self failed (exit $status):" >&2
        grep '^tumblekit: ' "$log" >&2
        echo "versus-match: logs in $folder" >&2
        exit 1
        ;;
    esac
    case $(situation_of "$line") in
    "your turn") ;;
    "their turn") turn=$((1 - turn)) ;;
    *) break ;;
    esac
done

outcome=$(situation_of "$last")
case $outcome in
"you win" | "you lose" | "draw") ;;
*)
    echo "versus-match: the match did not end (last seen: $last); logs in $folder" >&2
    exit 1
    ;;
esac
# The last player's view, then the other side's, as its status screen shows the finished match
# (the newest of the other's matches that ended so; a status button would start a new match).
finisher=${players[$turn]}
other=${players[$((1 - turn))]}
case $outcome in
"you win") seen_by_other=you-lose ;;
"you lose") seen_by_other=you-win ;;
*) seen_by_other=draw ;;
esac
play "$other" "$finisher" "versus-status-$seen_by_other"
if [ "$status" -ne 2 ] || [ "$(echo "$line" | sed -n 's/^match \([^ ]*\) .*$/\1/p')" != "$(echo "$last" | sed -n 's/^match \([^ ]*\) .*$/\1/p')" ]; then
    echo "versus-match: $other's run should show the finished match (exit $status: $line); logs in $folder" >&2
    exit 1
fi
echo "$finisher sees: $last"
echo "$other sees: $line"

# The outcome the rounds' scores give: 3 points to the higher score, 1 to the lower, 2 each for a tie.
ok=1
points_self=0
points_other=0
finisher_rounds=()
other_rounds=()
for round in 1 2 3; do
    read -r mine theirs <<<"$(round_of "$last" "$round")"
    finisher_rounds+=("$mine")
    other_rounds+=("$theirs")
    if ! [[ "$mine" =~ ^[0-9]+$ && "$theirs" =~ ^[0-9]+$ ]]; then
        echo "versus-match: round $round of the finished match reads \"$mine : $theirs\"" >&2
        ok=0
        continue
    fi
    read -r their_view my_view <<<"$(round_of "$line" "$round")"
    if [ "$mine" != "$my_view" ] || [ "$theirs" != "$their_view" ]; then
        echo "versus-match: round $round reads $mine : $theirs for $finisher but $their_view : $my_view for $other" >&2
        ok=0
    fi
    if [ "$mine" -gt "$theirs" ]; then
        points_self=$((points_self + 3)); points_other=$((points_other + 1))
    elif [ "$mine" -lt "$theirs" ]; then
        points_self=$((points_self + 1)); points_other=$((points_other + 3))
    else
        points_self=$((points_self + 2)); points_other=$((points_other + 2))
    fi
done
if [ "$points_self" -gt "$points_other" ]; then expected="you win"
elif [ "$points_self" -lt "$points_other" ]; then expected="you lose"
else expected="draw"; fi
if [ "$outcome" != "$expected" ]; then
    echo "versus-match: the server says \"$outcome\" for $finisher; the scores give \"$expected\" ($points_self : $points_other)" >&2
    ok=0
fi
mirror=$(situation_of "$line")
case "$outcome/$mirror" in
"you win/you lose" | "you lose/you win" | "draw/draw") ;;
*)
    echo "versus-match: $finisher sees \"$outcome\" but $other \"$mirror\"" >&2
    ok=0
    ;;
esac
# Each side's rounds are the scores its own plays made, in order.
a_rounds="${scores_a[*]}"
b_rounds="${scores_b[*]}"
if [ "$finisher" = "${players[0]}" ]; then
    a_shown="${finisher_rounds[*]}" b_shown="${other_rounds[*]}"
else
    a_shown="${other_rounds[*]}" b_shown="${finisher_rounds[*]}"
fi
# (A match the pair had begun before this script shows earlier rounds first.)
ends_with() { [ "$1" = "$2" ] || [ "${1% "$2"}" != "$1" ]; }
if ! ends_with "$a_shown" "$a_rounds" || ! ends_with "$b_shown" "$b_rounds"; then
    echo "versus-match: the plays scored ${players[0]} $a_rounds, ${players[1]} $b_rounds; the match shows $a_shown and $b_shown" >&2
    ok=0
fi
if [ "$ok" -eq 1 ]; then
    echo "versus-match: $outcome for $finisher ($points_self : $points_other points); ${players[0]} played $a_rounds, ${players[1]} played $b_rounds"
    exit 0
fi
echo "versus-match: logs in $folder" >&2
exit 1
