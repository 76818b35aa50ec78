// Defines upper_value, which lower_value calls, and calls lower_value in turn.
int lower_value();

int upper_value() {
    return 1;
}

int both() {
    return lower_value() + upper_value();
}
