// Synthesizes the bounce fanfare (placeholder until the synthesizer lands).
int main() { return 0; }
