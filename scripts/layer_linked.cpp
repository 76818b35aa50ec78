// The program each layer is linked into whole, to show that the layers below it define every
// symbol it uses (scripts/layers.cmake). It is never run.
int main() {
    return 0;
}
