# Empty dependencies file for kavixcore.
# This may be replaced when dependencies are built.
