// Finding the keys around a time in a key array whose times rise (each time at
// least the previous one).
#pragma once

// The index of the first key whose time is not below t (key.time >= t), or
// count when there is none; 0 for a count of zero or less. A binary search, so
// it finds the same key as a scan from the first key, in log2(count) steps.
template <class Key>
int FindFirstKeyNotBelow(const Key* keys, int count, float t) {
    int first = 0;
    int undecided = count;  // keys from `first` on not yet known to be below t
    while (undecided > 0) {
        const int half = undecided / 2;
        // Both keys the next step may look at, fetched while this one is
        // compared: on a long track each step is otherwise a wait for memory.
        __builtin_prefetch(&keys[first + half / 2]);
        __builtin_prefetch(&keys[first + half + 1 + (undecided - half - 1) / 2]);
        if (keys[first + half].time < t) {
            first += half + 1;
            undecided -= half + 1;
        } else {
            undecided = half;
        }
    }
    return first;
}

// The same key, tried first at `hint` (the answer of the last search) and the
// key after it: a playback moves a little each frame, so the answer is almost
// always one of those two and found without touching the rest of the track.
// Any other time, a jump of the slider say, goes to the binary search.
template <class Key>
int FindFirstKeyNotBelowFrom(const Key* keys, int count, float t, int hint) {
    for (int i = hint; i <= hint + 1; ++i) {
        if (i < 0 || i > count) continue;
        const bool allBefore = i == 0 || keys[i - 1].time < t;
        const bool notBelow = i == count || !(keys[i].time < t);
        if (allBefore && notBelow) return i;
    }
    return FindFirstKeyNotBelow(keys, count, t);
}
