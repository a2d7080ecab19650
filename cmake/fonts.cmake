# Filled in by the font embedding step; empty until it exists.
set(QV_FONT_SOURCES)
