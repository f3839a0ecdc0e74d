file(REMOVE_RECURSE
  "libnestanova_anova.a"
)
