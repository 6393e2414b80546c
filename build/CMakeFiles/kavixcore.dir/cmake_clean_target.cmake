file(REMOVE_RECURSE
  "libkavixcore.a"
)
