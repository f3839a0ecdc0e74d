# Empty compiler generated dependencies file for nestanova_anova.
# This may be replaced when dependencies are built.
