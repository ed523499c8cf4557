// Sizes written by hand, which the check of the screens' sizes is to find.
const REDUCED_WIDTH = 8 * 240;
const text = "Einfarbige PCX-Grafiken von 240 × 32 Punkten";
