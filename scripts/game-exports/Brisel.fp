# Names the game build's Brisel.fp exports, demangled, one a line: exactly
# the toolkit's API, each marked for export in its header. Nothing of common/
# (the draw-queue writers, the host table) belongs here.
