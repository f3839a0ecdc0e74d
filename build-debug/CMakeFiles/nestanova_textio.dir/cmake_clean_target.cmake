file(REMOVE_RECURSE
  "libnestanova_textio.a"
)
