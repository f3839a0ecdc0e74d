# Empty compiler generated dependencies file for nestanova-summary.
# This may be replaced when dependencies are built.
