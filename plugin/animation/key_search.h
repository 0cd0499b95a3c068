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
