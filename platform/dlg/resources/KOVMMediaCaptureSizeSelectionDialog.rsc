# English texts of the reduced capture size dialog.
Title = "Capture Size";
Percent.Title = "Percentage:";
Dpi.Title = "Resolution:";
