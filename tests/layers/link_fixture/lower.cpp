int upper_value();  // defined only in the layer above

int lower_value() {
    return upper_value();
}
