# Empty compiler generated dependencies file for nestanova_run_options.
# This may be replaced when dependencies are built.
