# Empty compiler generated dependencies file for nestanova_summary.
# This may be replaced when dependencies are built.
