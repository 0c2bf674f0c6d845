// Placeholder crate: cargo needs a target to resolve the source packages.
