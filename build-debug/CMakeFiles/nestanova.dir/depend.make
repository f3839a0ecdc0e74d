# Empty dependencies file for nestanova.
# This may be replaced when dependencies are built.
