// Draws the advertising picture (placeholder until the poster lands).
int main() { return 0; }
