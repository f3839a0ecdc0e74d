# Empty compiler generated dependencies file for nestanova_textio.
# This may be replaced when dependencies are built.
