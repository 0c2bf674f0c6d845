// Placeholder crate: cargo needs a target to resolve the Luau source package.
