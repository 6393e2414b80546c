# Empty dependencies file for kavix.
# This may be replaced when dependencies are built.
