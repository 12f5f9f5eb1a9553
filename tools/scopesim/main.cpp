// Simulated oscilloscope (grows into the full model).
int main() { return 0; }
