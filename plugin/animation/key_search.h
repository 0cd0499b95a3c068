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
        if (keys[first + half].time < t) {
            first += half + 1;
            undecided -= half + 1;
        } else {
            undecided = half;
        }
    }
    return first;
}

// The same key, searched outward from `hint` (the answer of the last search)
// before bisecting: a playback moves a little each frame, so the answer is
// usually at the hint or next to it and the search touches a few keys instead
// of log2(count) cold ones. Any hint is safe; a wrong one only costs time.
template <class Key>
int FindFirstKeyNotBelowFrom(const Key* keys, int count, float t, int hint) {
    if (count <= 0) return 0;
    if (hint < 0 || hint > count) hint = 0;
    if (hint < count && keys[hint].time < t) {
        // The answer lies after the hint: gallop forward.
        int lo = hint + 1, hi = lo, step = 1;
        while (hi < count && keys[hi].time < t) {
            lo = hi + 1;
            hi = lo + step;
            step *= 2;
        }
        if (hi > count) hi = count;
        return lo + FindFirstKeyNotBelow(keys + lo, hi - lo, t);
    }
    // The answer is the hint or lies before it: gallop backward.
    int hi = hint, step = 1;
    for (;;) {
        const int lo = hi - step;
        if (lo <= 0) return FindFirstKeyNotBelow(keys, hi, t);
        if (keys[lo].time < t) return lo + 1 + FindFirstKeyNotBelow(keys + lo + 1, hi - lo - 1, t);
        hi = lo;
        step *= 2;
    }
}
