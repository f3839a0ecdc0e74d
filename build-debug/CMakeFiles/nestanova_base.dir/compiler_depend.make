# Empty compiler generated dependencies file for nestanova_base.
# This may be replaced when dependencies are built.
